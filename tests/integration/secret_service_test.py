"""Checks of secrets_save, secrets_load and secrets_delete against the running Secret Service,
with secret-tool as the other client reading and writing the same entries."""
import subprocess
import sys
import unittest

from invoke_helper import make_invoke

invoke = make_invoke(sys.argv.pop(1))


def tool_lookup(service, user):
    out = subprocess.run(["secret-tool", "lookup", "service", service, "username", user],
                         capture_output=True, text=True, timeout=30)
    return out.stdout if out.returncode == 0 else None


def tool_store(service, user, secret):
    subprocess.run(["secret-tool", "store", "--label", "stored by secret-tool", "service",
                    service, "username", user], input=secret, text=True, check=True, timeout=30)


def tool_count(service, user):
    out = subprocess.run(["secret-tool", "search", "--all", "service", service, "username", user],
                         capture_output=True, text=True, timeout=30)
    return sum(line.startswith("label = ") for line in out.stdout.splitlines())


class SecretServiceTest(unittest.TestCase):
    def test_save_load_delete_round_trip(self):
        self.assertIsNone(invoke("secrets_load", key="imap.1"))
        self.assertIsNone(invoke("secrets_save", key="imap.1", value="pässwörd 🔑"))
        self.assertEqual(invoke("secrets_load", key="imap.1"), "pässwörd 🔑")
        self.assertEqual(tool_lookup("ostrel", "imap.1"), "pässwörd 🔑")
        self.assertIsNone(invoke("secrets_save", key="imap.1", value="second"))
        self.assertEqual(tool_lookup("ostrel", "imap.1"), "second")
        self.assertEqual(tool_count("ostrel", "imap.1"), 1)
        self.assertIsNone(invoke("secrets_delete", key="imap.1"))
        self.assertIsNone(tool_lookup("ostrel", "imap.1"))
        self.assertIsNone(invoke("secrets_load", key="imap.1"))
        self.assertIsNone(invoke("secrets_delete", key="imap.1"))

    def test_empty_secret_is_not_no_entry(self):
        invoke("secrets_save", key="smtp.2", value="")
        self.assertEqual(invoke("secrets_load", key="smtp.2"), "")

    def test_entry_written_by_another_client(self):
        tool_store("ostrel", "smtp.3", "from secret-tool")
        self.assertEqual(invoke("secrets_load", key="smtp.3"), "from secret-tool")
        invoke("secrets_save", key="smtp.3", value="from ostrel")
        self.assertEqual(tool_lookup("ostrel", "smtp.3"), "from ostrel")
        self.assertEqual(tool_count("ostrel", "smtp.3"), 1)

    def test_former_service_entry_moves_on_first_load(self):
        tool_store("vusk-mail", "resend.4", "re_legacy_key")
        self.assertEqual(invoke("secrets_load", key="resend.4"), "re_legacy_key")
        self.assertEqual(tool_lookup("ostrel", "resend.4"), "re_legacy_key")
        self.assertIsNone(tool_lookup("vusk-mail", "resend.4"))
        self.assertEqual(invoke("secrets_load", key="resend.4"), "re_legacy_key")

    def test_save_and_delete_remove_former_entries(self):
        tool_store("vusk-mail", "imap.5", "old")
        invoke("secrets_save", key="imap.5", value="new")
        self.assertIsNone(tool_lookup("vusk-mail", "imap.5"))
        tool_store("vusk-mail", "imap.6", "old")
        invoke("secrets_delete", key="imap.6")
        self.assertIsNone(tool_lookup("vusk-mail", "imap.6"))

    def test_limits(self):
        with self.assertRaises(RuntimeError) as e:
            invoke("secrets_save", key="imap.7", value="x" * 1281)
        self.assertEqual(str(e.exception), "config: keyring set: Attribute 'password encoded as "
                         "UTF-16' is longer than platform limit of 2560 chars")
        invoke("secrets_save", key="imap.7", value="x" * 1280)
        self.assertEqual(tool_lookup("ostrel", "imap.7"), "x" * 1280)


if __name__ == "__main__":
    unittest.main(verbosity=2)
