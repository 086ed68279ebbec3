-- scheduled_sends queue (send later)
CREATE TABLE scheduled_sends (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  payload_json TEXT NOT NULL,
  mode TEXT NOT NULL DEFAULT 'new',
  reply_uid INTEGER,
  draft_id INTEGER,
  scheduled_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX idx_scheduled_sends_due ON scheduled_sends(scheduled_at);
