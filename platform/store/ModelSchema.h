#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace store {

class Model;

// The SQL form of a model: one table per entity hierarchy ("t_<root entity>", with the key
// column qx_pk, the entity column qx_ent and one column per stored attribute and to-one
// relationship of every entity in it), one join table per to-many/to-many pair ("j_<entity>_<name>",
// columns src and dst), foreign keys on every relationship column (deferred to the commit) and
// indexes on relationship columns and on attributes declared indexed.
class ModelSchema {
public:
    // Lays out the storage of a model being finalised.
    static std::optional<fnd::Error> build(Model& model);

    static std::vector<std::string> createTableStatements(const Model& model);
    static std::vector<std::string> createIndexStatements(const Model& model);
    // Every table of the model (entity tables, then join tables), quoted.
    static std::vector<std::string> tableNames(const Model& model);
    // The join tables of the model, quoted.
    static std::vector<std::string> joinTableNames(const Model& model);

    static std::string quote(const QString& identifier);
    static std::string quote(const std::string& identifier);
};

} // namespace store
