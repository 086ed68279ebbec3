import { Check, CircleAlert, LoaderCircle } from "lucide-react";
import { useState } from "react";

import { errorText } from "../../lib/concurrency";
import { Button } from "../widgets/Button";

export type TestStatus = "idle" | "running" | "ok" | "error";

export interface TestState {
  status: TestStatus;
  message: string;
}

const IDLE: TestState = { status: "idle", message: "" };

// One connection test: its state stays until the next run, whatever the form does meanwhile.
export function useConnectionTest() {
  const [state, setState] = useState<TestState>(IDLE);
  const run = async (call: () => Promise<unknown>, okText: string) => {
    setState({ status: "running", message: "" });
    try {
      await call();
      setState({ status: "ok", message: okText });
    } catch (error) {
      setState({ status: "error", message: errorText(error) });
    }
  };
  return { state, run };
}

export interface ConnectionTestProps {
  label: string;
  state: TestState;
  enabled: boolean;
  onRun: () => void;
}

function StatusIcon({ status }: { status: TestStatus }) {
  if (status === "running") return <LoaderCircle size={16} className="spin" aria-hidden="true" />;
  if (status === "ok") return <Check size={16} className="test-icon-ok" aria-hidden="true" />;
  if (status === "error")
    return <CircleAlert size={16} className="test-icon-error" aria-hidden="true" />;
  return null;
}

export function ConnectionTest({ label, state, enabled, onRun }: ConnectionTestProps) {
  return (
    <div className="connection-test">
      <Button size="sm" onClick={onRun} disabled={!enabled}>
        {state.status === "running" ? "Testing…" : label}
      </Button>
      <StatusIcon status={state.status} />
      {state.message && (
        <span
          className={`connection-test-message is-${state.status}`}
          title={state.message}
          role="status"
        >
          {state.message}
        </span>
      )}
    </div>
  );
}
