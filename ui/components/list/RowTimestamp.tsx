import { formatListTimestamp } from "../../lib/displayFormat";
import { joinClassNames } from "../../lib/classNames";

export interface RowTimestampProps {
  timestamp: number;
  unread: boolean;
  selected: boolean;
}

export function RowTimestamp({ timestamp, unread, selected }: RowTimestampProps) {
  const { primary, secondary } = formatListTimestamp(timestamp);
  return (
    <span className={joinClassNames("row-time", unread && "is-unread", selected && "is-selected")}>
      <span className="row-time-primary">{primary}</span>
      {secondary && <span className="row-time-secondary">{secondary}</span>}
    </span>
  );
}
