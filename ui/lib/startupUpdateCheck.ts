// The update offer made once, a while after start.
export const STARTUP_UPDATE_DELAY_MS = 15000;

export async function startupUpdateCheck(): Promise<void> {}
