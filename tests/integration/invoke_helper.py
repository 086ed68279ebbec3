"""Runs one core command through ostrel-invoke: the JSON answer, or RuntimeError with the
error text."""
import json
import subprocess


def make_invoke(path, timeout=120):
    def invoke(cmd, **args):
        out = subprocess.run([path, cmd, json.dumps(args)], capture_output=True, text=True,
                             timeout=timeout)
        if out.returncode != 0:
            raise RuntimeError(out.stdout.strip())
        return json.loads(out.stdout)

    return invoke
