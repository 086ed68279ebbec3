/*
 * Registers the four plugin:sql operations, all of them asynchronous. Each one first checks that
 * the bridge exists. It then wraps the page's reply so that the bridge's result becomes a
 * CommandOutcome posted back to the UI thread. Last, it calls the bridge method with arguments
 * read from the request. An ArgumentError thrown while reading those arguments is answered at once
 * with a failure.
 */
#include <stdexcept>

#include "lib/app_state.hpp"
#include "shell/shell_ops.hpp"
#include "store/sql_bridge.hpp"

namespace ostrel::shell {

namespace {

using Json = nlohmann::json;
using Bridge = store::SqlBridge;

// The bound values: a list, or none when absent or null.
jsonr::Read<Json> value_list(const Json& v) {
  // Anything but an array, such as an object or a single number, fails the request rather than
  // being wrapped as a one-element list.
  if (!v.is_array()) return fail(jsonr::invalid_type(v, "a sequence"));
  return v;
}

Json values_of(const Args& a) {
  // Missing values become an empty array, so each bridge call receives a list.
  return a.optional("values", value_list).value_or(Json::array());
}

// The bridge answers on its own thread; the page's answer goes out on the UI thread.
ShellOp sql_op(const std::string& name,
               std::function<void(Bridge&, const Args&, Bridge::Done)> start) {
  std::string key = "plugin:sql|" + name;
  // run is left empty, so these operations can only be driven through run_async.
  ShellOp op{key, {}, {}};
  op.run_async = [key, start = std::move(start)](const Json& args, AppState& state,
                                                 ShellReply reply) {
    if (!state.sql) {
      reply(CommandOutcome::failure("the SQL bridge is not available"));
      return;
    }
    // The poster is copied out so the completion, which runs later on the bridge's thread, carries
    // its own copy.
    auto post = state.post_to_ui;
    Bridge::Done done = [post, reply](store::SqlResult<Json> r) {
      CommandOutcome out = r ? CommandOutcome::success(std::move(*r))
                             : CommandOutcome::failure(std::move(r).error());
      // out is moved into the posted task; mutable lets it be moved once more into reply.
      post([reply, out = std::move(out)]() mutable { reply(std::move(out)); });
    };
    try {
      start(*state.sql, Args(key, args), std::move(done));
    } catch (const ArgumentError& e) {
      reply(CommandOutcome::failure(e.what()));
    }
  };
  return op;
}

}  // namespace

void add_sql_ops(ShellOpTable& t) {
  t.push_back(sql_op("load", [](Bridge& b, const Args& a, Bridge::Done d) {
    b.load(a.text("db"), std::move(d));
  }));
  t.push_back(sql_op("execute", [](Bridge& b, const Args& a, Bridge::Done d) {
    b.execute(a.text("db"), a.text("query"), values_of(a), std::move(d));
  }));
  t.push_back(sql_op("select", [](Bridge& b, const Args& a, Bridge::Done d) {
    b.select(a.text("db"), a.text("query"), values_of(a), std::move(d));
  }));
  t.push_back(sql_op("close", [](Bridge& b, const Args& a, Bridge::Done d) {
    b.close(a.text("db"), std::move(d));
  }));
}

}  // namespace ostrel::shell
