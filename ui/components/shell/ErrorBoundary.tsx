import { TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";

import { Button } from "../widgets/Button";

interface State {
  error: unknown;
  failed: boolean;
}

function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (error && typeof error === "object" && "message" in error && error.message)
    return String(error.message);
  return String(error);
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("Ostrel crashed:", error, info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="error-screen">
        <div className="error-card fade-in" role="alert">
          <div className="error-icon" aria-hidden="true">
            <TriangleAlert size={20} />
          </div>
          <h1 className="error-title">Something went wrong</h1>
          <p className="error-message">{errorText(this.state.error)}</p>
          <p className="error-note">
            The rest of the app is still running in the background. Reloading will rebuild the UI;
            your mailbox data on the server is untouched.
          </p>
          <div className="error-actions">
            <Button variant="primary" onClick={() => window.location.reload()}>
              Reload window
            </Button>
            <Button onClick={() => this.setState({ error: null, failed: false })}>Try again</Button>
          </div>
        </div>
      </div>
    );
  }
}
