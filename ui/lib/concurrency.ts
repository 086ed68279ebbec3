// Runs a task on every item with min(limit, items) workers, each taking the next item in list
// order once its last task has ended. A failing task goes to onError and its worker goes on.
export async function runWithConcurrency<T>(
  items: readonly T[],
  limit: number,
  task: (item: T) => Promise<unknown>,
  onError: (error: unknown, item: T) => void = () => {},
): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const item = items[next++];
      try {
        await task(item);
      } catch (error) {
        onError(error, item);
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
}

// The text of a failure: the core rejects with its error text, the data layer with an Error.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// The text a view shows for a failure: the core's and the store's texts as received, a failure
// of the front end's own code as "Error: " and its message.
export function failureText(error: unknown): string {
  if (error instanceof Error) return `Error: ${error.message}`;
  return errorText(error);
}
