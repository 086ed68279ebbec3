// The "Outbox" row of the General settings mounts here.
export function OutboxSettings() {
  return null;
}
