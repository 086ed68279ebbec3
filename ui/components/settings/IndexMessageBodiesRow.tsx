// The "Index message bodies" row of the General settings mounts here.
export function IndexMessageBodiesRow() {
  return null;
}
