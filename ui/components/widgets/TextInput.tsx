import type { ComponentProps } from "react";

import { joinClassNames } from "../../lib/classNames";

export function TextInput({ className, ...rest }: ComponentProps<"input">) {
  return <input className={joinClassNames("text-input", className)} {...rest} />;
}
