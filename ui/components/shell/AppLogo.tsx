export function AppLogo() {
  return (
    <span className="app-logo" aria-hidden="true">
      <svg
        width="17"
        height="17"
        viewBox="0 0 64 64"
        fill="none"
        stroke="currentColor"
        strokeLinecap="round"
        strokeLinejoin="round"
      >
        <path d="M32 4 L56 54 L32 44 L14 50 Z" strokeWidth="6" />
        <path d="M14 50 L24 36 L32 44" strokeWidth="5" />
        <path d="M32 4 L32 44" strokeWidth="4" opacity="0.65" />
      </svg>
    </span>
  );
}
