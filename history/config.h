// Where the history is kept, from the environment:
//   KSIL_HISTORY_FILE  the local SQLite file; else $XDG_DATA_HOME/ksil2/history.sqlite,
//                      else $HOME/.local/share/ksil2/history.sqlite
//   KSIL_HISTORY_PG    a lab-wide PostgreSQL database: a libpq connection string
//                      ("host=lab port=5432 dbname=ksil user=cal password=...") or URL
//                      ("postgresql://cal:...@lab:5432/ksil?sslmode=require")
#pragma once

#include "history/status.h"

#include <optional>
#include <string>
#include <string_view>

namespace history {

inline constexpr const char* kFileVariable = "KSIL_HISTORY_FILE";
inline constexpr const char* kServerVariable = "KSIL_HISTORY_PG";
inline constexpr int kDefaultConnectTimeoutSeconds = 5;

struct ServerConfig {
    std::string host;     // empty: libpq's default (PGHOST, else the local socket)
    int port = -1;        // -1: libpq's default
    std::string database;
    std::string user;
    std::string password;
    std::string options;  // every other parameter, "key='value';key='value'" as Qt's driver takes them
};

struct Config {
    std::string localFile;
    std::optional<ServerConfig> server;
};

// The configuration the environment gives; a failure names the variable, and
// what could be read is filled in all the same (localFile empty when it failed).
Result<Config> configFromEnvironment();
// A connection string or URL; connect_timeout is added when it names none.
Result<ServerConfig> parseServer(std::string_view text);
// The connection string of a server as KSIL_HISTORY_PG takes it: parseServer
// reads it back to the same configuration.
std::string connectionString(const ServerConfig& server);
// "host:port/database" for messages (never the password).
std::string serverLabel(const ServerConfig& server);

} // namespace history
