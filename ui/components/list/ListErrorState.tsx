import { CircleAlert } from "lucide-react";

export interface ListErrorStateProps {
  message: string;
  onRetry: () => void;
}

export function ListErrorState({ message, onRetry }: ListErrorStateProps) {
  return (
    <div className="list-error" role="alert">
      <CircleAlert size={16} className="list-error-icon" aria-hidden="true" />
      <div className="list-error-text">
        <div className="list-error-title">Could not load messages</div>
        <div className="list-error-message">{message}</div>
      </div>
      <button type="button" className="list-error-retry" onClick={onRetry}>
        Retry
      </button>
    </div>
  );
}
