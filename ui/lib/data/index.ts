// The data layer: one asynchronous function per statement family over the store handle.
export * from "./accounts";
export * from "./contacts";
export * from "./drafts";
export * from "./folders";
export * from "./messages";
export * from "./outgoing";
export * from "./records";
export * from "./rules";
