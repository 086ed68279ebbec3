// Joins the truthy arguments with single blanks.
export function joinClassNames(...values: unknown[]): string {
  return values.filter(Boolean).join(" ");
}
