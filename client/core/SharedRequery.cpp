/*
 * Reloads a dataset with a new statement, and refuses to touch it while the service is
 * disconnected.
 */
#include "client/core/SharedRequery.h"

#include "client/core/DoruModU.h"
#include "platform/db/Dataset.h"

void Requery(platform::db::Dataset& dataset, const std::string& sql, const BindParams& bind) {
    dataset.Close();
    dataset.SetSQL(sql);
    if (bind) bind(dataset);
    dataset.Prepare();
    dataset.Open();
    dataset.First();
}

bool RequeryWhenConnected(platform::db::Dataset& dataset, const std::string& sql,
                          const BindParams& bind) {
    if (!ServiceConnected()) return false;
    Requery(dataset, sql, bind);
    return true;
}

bool ServiceConnected() {
    // The null test comes first because FinishProgram sets DoruMod to null.
    return DoruMod != nullptr && DoruMod->CVConnected;
}
