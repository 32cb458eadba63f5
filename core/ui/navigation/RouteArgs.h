#pragma once
#include <any>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>

namespace tenvora {

// The extra value of a navigation: any value, usually an ExtraMap. It travels with the request and
// never becomes part of the location (nor of a log line or breadcrumb).
using RouteExtra = std::any;
// The usual extra: values by text key. Texts are std::string, whole numbers int, yes/no bool,
// records their own types (UserModel, PropertyType, ...).
using ExtraMap = std::map<std::string, std::any>;

// What a page builder receives: the matched path, the decoded query and the extra.
//
// Reading an argument never throws and never crashes the builder: a key that is missing gives the
// default (or none); a key that is present with another type, an extra that is not an ExtraMap, or
// a missing required value records a failure and gives a default-constructed value. The router
// then discards the page and shows its error view with a log line, so a builder simply reads:
//
//   pages.registerPage("/reset-password", [](RouteArgs& args) {
//     return new ResetPasswordPage(args.value<std::string>("email", ""));
//   });
class RouteArgs {
 public:
  RouteArgs() = default;
  RouteArgs(std::string path, std::map<std::string, std::string> query, RouteExtra extra)
      : path_(std::move(path)), query_(std::move(query)), extra_(std::move(extra)) {}

  const std::string& path() const { return path_; }
  const std::map<std::string, std::string>& query() const { return query_; }
  std::optional<std::string> queryValue(const std::string& key) const {
    const auto it = query_.find(key);
    return it == query_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  const RouteExtra& extra() const { return extra_; }
  bool hasExtra() const { return extra_.has_value(); }

  // The key's value, or `fallback` when the extra or the key is missing.
  template <class T>
  T value(const std::string& key, T fallback) {
    if (const std::any* v = find(key)) {
      if (const T* typed = std::any_cast<T>(v)) return *typed;
      wrongType(key, v->type());
    }
    return fallback;
  }
  // The key's value, or none when the extra or the key is missing.
  template <class T>
  std::optional<T> optional(const std::string& key) {
    if (const std::any* v = find(key)) {
      if (const T* typed = std::any_cast<T>(v)) return *typed;
      wrongType(key, v->type());
    }
    return std::nullopt;
  }
  // The key's value; missing or of another type is a failure.
  template <class T>
  T required(const std::string& key) {
    if (const std::any* v = find(key)) {
      if (const T* typed = std::any_cast<T>(v)) return *typed;
      wrongType(key, v->type());
    } else {
      fail("missing required argument \"" + key + "\"");
    }
    return T{};
  }
  // The extra itself as T; absent or of another type is a failure.
  template <class T>
  T requiredExtra() {
    if (const T* typed = std::any_cast<T>(&extra_)) return *typed;
    fail(extra_.has_value() ? "the extra has the wrong type" : "missing required extra");
    return T{};
  }
  // The extra itself when it is a T, else none (never a failure).
  template <class T>
  std::optional<T> extraIf() const {
    if (const T* typed = std::any_cast<T>(&extra_)) return *typed;
    return std::nullopt;
  }

  // The first failure recorded while reading, if any.
  const std::optional<std::string>& failure() const { return failure_; }
  void fail(std::string reason) {
    if (!failure_) failure_ = std::move(reason);
  }

 private:
  const std::any* find(const std::string& key);
  void wrongType(const std::string& key, const std::type_info& type);

  std::string path_;
  std::map<std::string, std::string> query_;
  RouteExtra extra_;
  std::optional<std::string> failure_;
};

}  // namespace tenvora
