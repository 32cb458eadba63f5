/*
 * Answers which properties a user may read from the local store. The row queries build a WhoseRows
 * rule for a reader and let that rule run them, so the filtering stays in one place.
 */
#include "features/property/data/LocalVisibleProperties.h"

namespace tenvora {

Result<std::set<std::string>> localGrantedVisible(DataRepository& data, const std::string& userId) {
  auto visible = WhoseRows::visibleNodesOf(data, userId);
  if (!visible) return visible.failure();
  // The set drops repeated ids, such as an ancestor shared by two grants.
  return std::set<std::string>(visible.value().begin(), visible.value().end());
}

Result<std::vector<Property>> localVisibleRows(std::shared_ptr<DataRepository> data, const UserEntity& user,
                                               const std::string& ownerId, std::vector<std::string> fields) {
  auto rule = WhoseRows::of(std::move(data), rowReaderOf(user, ownerId));
  if (!rule) return rule.failure();
  RecordQuery query;
  query.fields = std::move(fields);
  return rule.value().rows<Property>(std::move(query));
}

Result<WhoseRows> LocalVisibleProperties::rule() const {
  // Without a session the rule is still built, but with no reader. Nothing is cached, so a changed
  // session user counts from the next call.
  return WhoseRows::of(data_, session_ ? rowReaderOf(session_->user()) : std::nullopt);
}

}  // namespace tenvora
