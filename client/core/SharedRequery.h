#pragma once
// Re-programming a shared dataset of the data module: close it, give it its statement and
// parameters, open it and stand on the first row.

#include <functional>
#include <string>

namespace platform::db {
class Dataset;
}

using BindParams = std::function<void(platform::db::Dataset&)>;

void Requery(platform::db::Dataset& dataset, const std::string& sql, const BindParams& bind = {});
// The same while the service database is connected; otherwise the dataset keeps what it holds
// and the answer is false.
bool RequeryWhenConnected(platform::db::Dataset& dataset, const std::string& sql,
                          const BindParams& bind = {});
// False while the data module has no connection to the service database.
bool ServiceConnected();
