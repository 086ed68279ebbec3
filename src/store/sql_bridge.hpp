#pragma once
// The page's SQL bridge: load, execute, select and close on stores named by their connection
// string. Only strings registered with migrations may be loaded. Each store has one connection
// and one thread; its operations run there one at a time, in the order they were asked for.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/connection.hpp"
#include "store/migration.hpp"

namespace ostrel::store {

class SqlBridge {
 public:
  // Receives the answer on the store's own thread.
  using Done = std::function<void(SqlResult<nlohmann::json>)>;

  SqlBridge() = default;
  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;
  // Runs what is queued, then closes every store.
  ~SqlBridge();

  // Makes `url` loadable, with the migrations its first load applies.
  void add_migrations(const std::string& url, std::vector<Migration> migrations);

  // Opens the store (creating its file), applies pending migrations; answers the url.
  void load(const std::string& url, Done done);
  // Answers {rowsAffected, lastInsertId}.
  void execute(const std::string& url, std::string query, nlohmann::json values, Done done);
  // Answers the rows, each a record keyed by column name.
  void select(const std::string& url, std::string query, nlohmann::json values, Done done);
  // Closes the store's connection once what is queued before has run; answers null.
  void close(const std::string& url, Done done);

 private:
  struct Connection;
  using Job = std::function<SqlResult<nlohmann::json>(Connection&)>;
  void queue(const std::string& url, Job job, Done done);

  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Connection>> connections_;
};

}  // namespace ostrel::store
