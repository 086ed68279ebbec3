import type { ComponentProps } from "react";

import { joinClassNames } from "../../lib/classNames";

export function SelectInput({ className, children, ...rest }: ComponentProps<"select">) {
  return (
    <select className={joinClassNames("text-input", "select-input", className)} {...rest}>
      {children}
    </select>
  );
}
