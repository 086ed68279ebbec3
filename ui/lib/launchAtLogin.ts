// Keeps the login registration in step with the setting.
import type { StoreLike } from "./storeLike";

export interface Autostart {
  isEnabled(): Promise<boolean>;
  enable(): Promise<unknown>;
  disable(): Promise<unknown>;
}

export function syncLaunchAtLogin(
  settings: StoreLike<{ launchAtLogin: boolean }>,
  autostart: Autostart,
): void {
  const initial = async () => {
    const wanted = settings.getState().launchAtLogin;
    const registered = await autostart.isEnabled();
    if (wanted && !registered) await autostart.enable();
    else if (!wanted && registered) await autostart.disable();
  };
  initial().catch((error: unknown) => console.error("autostart initial sync failed:", error));

  let remembered = settings.getState().launchAtLogin;
  settings.subscribe((state) => {
    if (state.launchAtLogin === remembered) return;
    remembered = state.launchAtLogin;
    (remembered ? autostart.enable() : autostart.disable()).catch((error: unknown) =>
      console.error("autostart toggle failed:", error),
    );
  });
}
