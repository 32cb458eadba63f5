#include "app/router/RouteTable.h"

namespace tenvora {

// What each page is given (extra keys, defaults; "required" must be present with its type):
//  /email-verification  email (string, ""), firstName (string, ""), isPasswordReset (bool, false), password (optional string)
//  /home                initialTabIndex (int, 0)
//  /bottomNav           initialIndex (int, 0), screenParams (ExtraMap, empty)
//  /dashboard           nothing (an extra is ignored)
//  /ledger              propertyId (string, ""), propertyType (PropertyType, site)
//  /property-details    propertyId (string, required), propertyType (PropertyType, required)
//  /reminders           active; initialViewType (optional ReminderViewType), initialSelectedMonth (optional DateTime)
//  /lease               contract, agreement, payment (their models), propertyId (string), propertyType: all required
//  /tabview             propertyId (""), propertyType (site), parentId (""), contract (a new one starting now, duration
//                       not preferred), agreement (empty), payment (empty), initialTab (int, 0),
//                       initialContractIdToExpand (optional string)
//  /user-access         the extra itself: the member (UserEntity, required)
//  /create-password     the extra itself when it is a UserModel, else none
//  /reset-password      email (string, "")
//  /blocked             the query parameter "message", decoded once; "Your account has been suspended." without it
const std::vector<RouteEntry>& routeTable() {
  static const std::vector<RouteEntry> table{
      {"/splash", std::nullopt, TransitionType::fadeIn},
      {"/login", "login", TransitionType::cupertino},
      {"/signup", "signup", TransitionType::cupertino},
      {"/email-verification", "emailVerification", TransitionType::cupertino},
      {"/home", std::nullopt, TransitionType::cupertino},
      {"/bottomNav", std::nullopt, TransitionType::cupertino},
      {"/dashboard", std::nullopt, TransitionType::cupertino},
      {"/setting", "setting", TransitionType::cupertino},
      {"/ledger", std::nullopt, TransitionType::cupertino},
      {"/property-details", std::nullopt, TransitionType::cupertino},
      {"/reminders", std::nullopt, TransitionType::cupertino},
      {"/lease", std::nullopt, TransitionType::cupertino},
      {"/tabview", std::nullopt, TransitionType::cupertino},
      {"/team-management", "teamManagement", TransitionType::cupertino},
      {"/user-access", "userAccess", TransitionType::cupertino},
      {"/edit-profile", "editProfile", TransitionType::cupertino},
      {"/create-password", "createPassword", TransitionType::cupertino},
      {"/accept-invite", "acceptInvite", TransitionType::cupertino},
      {"/forgot-password", "forgotPassword", TransitionType::cupertino},
      {"/reset-password", "resetPassword", TransitionType::cupertino},
      {"/privacy-policy", "privacyPolicy", TransitionType::cupertino},
      {"/terms-service", "termsOfService", TransitionType::cupertino},
      {"/help-support", "help&Support", TransitionType::cupertino},
      {"/blocked", "blocked", TransitionType::fadeIn},
  };
  return table;
}

const RouteEntry* findRoute(const std::string& path) {
  for (const auto& r : routeTable())
    if (r.path == path) return &r;
  return nullptr;
}

}  // namespace tenvora
