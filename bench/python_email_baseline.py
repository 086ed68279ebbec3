#!/usr/bin/env python3
"""Baseline for parsed_message_bench: Python's email package extracting the bodies and the
attachments of the message in argv[1]. Prints the best of 5 runs in seconds."""
import email
import email.policy
import sys
import time


def extract(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    body = msg.get_body(preferencelist=("html", "plain"))
    text = body.get_content() if body is not None else None
    blobs = [part.get_payload(decode=True) for part in msg.walk() if not part.is_multipart()]
    return text, blobs


def main():
    raw = open(sys.argv[1], "rb").read()
    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        extract(raw)
        t = time.perf_counter() - t0
        best = t if best is None or t < best else best
    print(best)


if __name__ == "__main__":
    main()
