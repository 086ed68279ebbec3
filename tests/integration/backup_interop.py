"""A sealed backup file is opened by an independent implementation of the format (argon2-cffi and
cryptography) and one sealed by that implementation is opened by the core's commands.
    backup_interop.py OSTREL_INVOKE"""
import base64
import json
import os
import sys
import tempfile
import unittest

from argon2.low_level import Type, hash_secret_raw
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

from invoke_helper import make_invoke

invoke = make_invoke(sys.argv.pop(1))
KEYS = ["version", "kdf", "salt_b64", "nonce_b64", "ciphertext_b64"]
PLAINTEXT = json.dumps({"version": 1, "accounts": [{"email": "zoë@example.org",
                                                    "imap": {"password": "p\"w\\ 🔑"}}]},
                       ensure_ascii=False)


def derive(password, salt):
    return hash_secret_raw(password.encode(), salt, time_cost=2, memory_cost=19456,
                           parallelism=1, hash_len=32, type=Type.ID, version=19)


def strict_b64(text):
    data = base64.b64decode(text, validate=True)
    assert base64.b64encode(data).decode() == text, "not canonical: " + text
    return data


def open_blob(password, text):
    blob = json.loads(text)
    assert list(blob) == KEYS, list(blob)
    assert json.dumps(blob, separators=(",", ":"), ensure_ascii=False) == text, "not compact"
    assert blob["version"] == 1 and blob["kdf"] == "argon2id"
    salt, nonce = strict_b64(blob["salt_b64"]), strict_b64(blob["nonce_b64"])
    assert len(salt) == 16 and len(nonce) == 12
    sealed = strict_b64(blob["ciphertext_b64"])
    return AESGCM(derive(password, salt)).decrypt(nonce, sealed, None).decode()


def seal_blob(password, plaintext):
    salt, nonce = os.urandom(16), os.urandom(12)
    sealed = AESGCM(derive(password, salt)).encrypt(nonce, plaintext.encode(), None)
    parts = [salt, nonce, sealed]
    blob = {"version": 1, "kdf": "argon2id"}
    blob.update({k: base64.b64encode(p).decode() for k, p in zip(KEYS[2:], parts)})
    return json.dumps(blob, separators=(",", ":"))


class BackupInteropTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "ostrel-accounts.ostrel")

    def tearDown(self):
        self.dir.cleanup()

    def test_core_file_opens_independently(self):
        blob = invoke("backup_seal", password="backup pässword", plaintext=PLAINTEXT)
        self.assertIsNone(invoke("backup_write_file", path=self.path, contents=blob))
        with open(self.path, "rb") as f:
            raw = f.read()
        self.assertEqual(raw, blob.encode(), "the file holds the blob, nothing added")
        self.assertEqual(open_blob("backup pässword", raw.decode()), PLAINTEXT)

    def test_independent_file_opens_in_core(self):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(seal_blob("backup pässword", PLAINTEXT))
        text = invoke("backup_read_file", path=self.path)
        self.assertEqual(invoke("backup_unseal", password="backup pässword", blob=text),
                         PLAINTEXT)
        with self.assertRaises(RuntimeError) as e:
            invoke("backup_unseal", password="another password", blob=text)
        self.assertEqual(str(e.exception),
                         "decrypt failed — wrong password or corrupted backup")


if __name__ == "__main__":
    unittest.main(verbosity=2)
