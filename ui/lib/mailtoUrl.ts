// A list's unsubscribe address, read into the fields of a prepared e-mail.

export interface MailtoFields {
  to: string;
  subject: string;
  body: string;
}

// Throws when the address holds a malformed percent escape.
export function parseMailtoUrl(url: string): MailtoFields {
  const rest = url.replace(/^mailto:/i, "");
  const [address, query = ""] = rest.split("?");
  const fields = new URLSearchParams(query);
  return {
    to: decodeURIComponent(address).trim(),
    subject: fields.get("subject") ?? "unsubscribe",
    body: fields.get("body") ?? "unsubscribe",
  };
}

// The compose window's body for the prepared e-mail: the text as one paragraph.
export function mailtoBodyHtml(body: string): string {
  return body === "" ? "<p></p>" : `<p>${body.replace(/</g, "&lt;")}</p>`;
}
