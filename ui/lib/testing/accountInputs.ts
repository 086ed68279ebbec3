// A plain SMTP account input for tests; its IMAP password names the address.
import type { AccountInput } from "../data/records";

export const testAccountInput = (
  email: string,
  extra: Partial<AccountInput> = {},
): AccountInput => ({
  email,
  imap: { host: "imap.x.test", port: 993, security: "ssl", password: `pw-${email}` },
  sendingMode: "smtp",
  smtp: { host: "smtp.x.test", port: 465, security: "ssl", password: "spw" },
  ...extra,
});
