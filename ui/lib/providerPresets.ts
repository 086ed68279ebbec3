// Server settings guessed from an address's domain: known providers, else "mail." + domain.
import type { Security } from "./api";

export interface ServerPreset {
  host: string;
  port: number;
  security: Security;
}

export interface ProviderPreset {
  imap: ServerPreset;
  smtp: ServerPreset;
}

const preset = (imapHost: string, smtpHost: string, smtpPort: 465 | 587): ProviderPreset => ({
  imap: { host: imapHost, port: 993, security: "ssl" },
  smtp: { host: smtpHost, port: smtpPort, security: smtpPort === 465 ? "ssl" : "starttls" },
});

const gmail = preset("imap.gmail.com", "smtp.gmail.com", 465);
const outlook = preset("outlook.office365.com", "smtp.office365.com", 587);
const icloud = preset("imap.mail.me.com", "smtp.mail.me.com", 587);
const gmx = preset("imap.gmx.com", "mail.gmx.com", 587);

// Keyed by the lower-cased domain.
export const providerPresets: Readonly<Record<string, ProviderPreset>> = {
  "gmail.com": gmail,
  "googlemail.com": gmail,
  "outlook.com": outlook,
  "hotmail.com": outlook,
  "live.com": outlook,
  "yahoo.com": preset("imap.mail.yahoo.com", "smtp.mail.yahoo.com", 465),
  "icloud.com": icloud,
  "me.com": icloud,
  "mac.com": icloud,
  "fastmail.com": preset("imap.fastmail.com", "smtp.fastmail.com", 465),
  "zoho.com": preset("imap.zoho.com", "smtp.zoho.com", 465),
  "aol.com": preset("imap.aol.com", "smtp.aol.com", 465),
  "gmx.com": gmx,
};

// The domain is the text after the last "@"; null without one.
export function providerFor(address: string): ProviderPreset | null {
  const at = address.lastIndexOf("@");
  if (at < 0) return null;
  const domain = address.slice(at + 1).toLowerCase();
  if (Object.hasOwn(providerPresets, domain)) return providerPresets[domain];
  return {
    imap: { host: `mail.${domain}`, port: 993, security: "ssl" },
    smtp: { host: `mail.${domain}`, port: 465, security: "ssl" },
  };
}
