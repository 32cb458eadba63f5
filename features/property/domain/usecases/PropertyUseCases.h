/*
 * Wraps the property operations in callable objects, one per operation, over a shared repository.
 * A call moves its arguments into the repository's coroutine, waits for it and hands the result
 * on, so a failure reaches the caller as a value to check. Nothing is cached or validated here,
 * and no data change is announced; a caller that needs this does it after a successful result.
 */
#pragma once
#include <memory>

#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

// Each forwards to the repository and returns its result unchanged.
class GetPropertiesUseCase {
 public:
  explicit GetPropertiesUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // Without the second argument the repository is asked for no remote refresh.
  QCoro::Task<Result<std::vector<PropertyModel>>> operator()(UserEntity user, bool remoteRefresh = false) {
    auto r = co_await repository_->getProperties(std::move(user), remoteRefresh);
    co_return r;
  }

 private:
  // Shared with whoever else uses the repository. A running task relies on this pointer or another
  // owner to keep the repository alive until it ends.
  std::shared_ptr<PropertyRepository> repository_;
};

class CreatePropertyUseCase {
 public:
  explicit CreatePropertyUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // The property comes first here and the user second, while the repository takes the user first.
  // On success the result is a string, which PropertyBloc uses as the id of the new node.
  QCoro::Task<Result<std::string>> operator()(PropertyModel property, UserEntity user,
                                              std::vector<ImageBytes> newImages = {}) {
    auto r = co_await repository_->createProperty(std::move(user), std::move(property), std::move(newImages));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class BulkCreatePropertiesUseCase {
 public:
  explicit BulkCreatePropertiesUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // The result tells only success or failure; ids of the created nodes are not returned.
  QCoro::Task<VoidResult> operator()(std::vector<PropertyModel> nodes, UserEntity user) {
    auto r = co_await repository_->bulkCreateProperties(std::move(user), std::move(nodes));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class UpdatePropertyUseCase {
 public:
  explicit UpdatePropertyUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // Pictures to add and pictures to drop travel as separate lists, both empty by default, so a
  // change of plain fields needs just the property.
  QCoro::Task<Result<PropertyModel>> operator()(PropertyModel property, std::vector<ImageBytes> newImages = {},
                                                std::vector<std::string> removedPictureUrls = {}) {
    auto r = co_await repository_->updateProperty(std::move(property), std::move(newImages),
                                                  std::move(removedPictureUrls));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class DeletePropertyUseCase {
 public:
  explicit DeletePropertyUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string propertyId) {
    auto r = co_await repository_->deleteProperty(std::move(propertyId));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class AddPropertyOwnerUseCase {
 public:
  explicit AddPropertyOwnerUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // The owner operations return the whole property, not the owner, so a caller can replace its
  // copy of the node with the result.
  QCoro::Task<Result<PropertyModel>> operator()(std::string propertyId, PropertyOwner owner) {
    auto r = co_await repository_->addOwner(std::move(propertyId), std::move(owner));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class UpdatePropertyOwnerUseCase {
 public:
  explicit UpdatePropertyOwnerUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  QCoro::Task<Result<PropertyModel>> operator()(std::string propertyId, PropertyOwner owner) {
    auto r = co_await repository_->updateOwner(std::move(propertyId), std::move(owner));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class RemovePropertyOwnerUseCase {
 public:
  explicit RemovePropertyOwnerUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // Takes the owner's id, where adding and updating take the full owner record.
  QCoro::Task<Result<PropertyModel>> operator()(std::string propertyId, std::string ownerId) {
    auto r = co_await repository_->removeOwner(std::move(propertyId), std::move(ownerId));
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

class ClearLocalPropertiesUseCase {
 public:
  explicit ClearLocalPropertiesUseCase(std::shared_ptr<PropertyRepository> r) : repository_(std::move(r)) {}
  // Takes no user or property, so the call cannot be narrowed to a part of the cache.
  QCoro::Task<VoidResult> operator()() {
    auto r = co_await repository_->clearLocalCache();
    co_return r;
  }

 private:
  std::shared_ptr<PropertyRepository> repository_;
};

}  // namespace tenvora
