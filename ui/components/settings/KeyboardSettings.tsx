// The Keyboard section of the settings mounts here.
export function KeyboardSettings() {
  return null;
}
