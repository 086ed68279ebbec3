import { avatarInitials } from "../../lib/displayFormat";
import { joinClassNames } from "../../lib/classNames";

export interface AvatarProps {
  name: string | null | undefined;
  size?: number;
  className?: string;
}

// The initials badge of a sender; decoration only, so assistive technology skips it.
export function Avatar({ name, size = 34, className }: AvatarProps) {
  return (
    <span
      className={joinClassNames("avatar", className)}
      aria-hidden="true"
      style={{ width: size, height: size, fontSize: Math.max(11, Math.floor(0.36 * size)) }}
    >
      {avatarInitials(name)}
    </span>
  );
}
