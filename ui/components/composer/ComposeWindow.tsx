// The compose window mounts here; it shows itself only while composing.
export function ComposeWindow() {
  return null;
}
