#pragma once
// Registry of the IDLE watchers: one stop signal per watched folder.

namespace ostrel::imap {

class IdleManager {};

}  // namespace ostrel::imap
