"""Reads one message with Python's email package and prints what a recipient's program sees:
the decoded headers and every leaf part with its decoded bytes (Base64), as JSON."""
import base64
import email
import email.policy
import json
import sys

# Addresses may be UTF-8 in the headers (RFC 6532), which the bytes parser leaves undecoded.
text = open(sys.argv[1], "rb").read().decode("utf-8")
msg = email.message_from_string(text, policy=email.policy.default)
out = {"headers": {}, "defects": [str(d) for d in msg.defects], "parts": []}
for name in ("From", "To", "Cc", "Bcc", "Reply-To", "Subject", "Date", "MIME-Version"):
    if name in msg:
        h = msg[name]
        if hasattr(h, "addresses"):
            out["headers"][name] = [[a.display_name, a.addr_spec] for a in h.addresses]
        else:
            out["headers"][name] = str(h)


def walk(part, path):
    if part.is_multipart():
        out["parts"].append({"path": path, "type": part.get_content_type()})
        for i, child in enumerate(part.iter_parts()):
            walk(child, path + [i])
        return
    out["defects"].extend(str(d) for d in part.defects)
    out["parts"].append({
        "path": path,
        "type": part.get_content_type(),
        "disposition": part.get_content_disposition(),
        "filename": part.get_filename(),
        "cid": part["Content-ID"] and str(part["Content-ID"]),
        "data": base64.b64encode(part.get_payload(decode=True) or b"").decode(),
    })


walk(msg, [])
print(json.dumps(out))
