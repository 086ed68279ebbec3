// Lines for the core's log file, echoed to the developer console with the prefix "[fe]".
import { api } from "./api";

export type LogLevel = "info" | "warn" | "error" | "debug";

const SECRET_KEY = /password|apikey|api_key|secret|token/i;

// Secrets never reach the log file: values under such keys are replaced.
function redact(_key: string, value: unknown): unknown {
  if (value && typeof value === "object" && !Array.isArray(value)) {
    const out: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(value as Record<string, unknown>)) {
      out[k] = SECRET_KEY.test(k) && v !== null && v !== undefined && v !== "" ? "[redacted]" : v;
    }
    return out;
  }
  return value;
}

export function formatLogValue(value: unknown): string {
  if (value instanceof Error) {
    return `${value.name}: ${value.message}${value.stack ? `\n${value.stack}` : ""}`;
  }
  if (typeof value === "string") return value;
  try {
    const json = JSON.stringify(value, redact);
    return json === undefined ? "" : json;
  } catch {
    return String(value);
  }
}

export function writeLog(level: LogLevel, values: unknown[]): void {
  const message = values.map(formatLogValue).join(" ");
  api.logFrontend(level, message).catch(() => {});
  console[level]("[fe]", ...values);
}

export const logger = {
  info: (...values: unknown[]) => writeLog("info", values),
  warn: (...values: unknown[]) => writeLog("warn", values),
  error: (...values: unknown[]) => writeLog("error", values),
  debug: (...values: unknown[]) => writeLog("debug", values),
};
