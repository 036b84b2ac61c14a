// JSON values over nlohmann-json: the library's own value type, converted at the two ends.
#include "platform/json.h"

#include <cmath>
#include <string>
#include <nlohmann/json.hpp>

namespace kb {

namespace {

using Ordered = nlohmann::ordered_json;

const Json& NullJson() {
  static const Json null_value;
  return null_value;
}

Json FromNlohmann(const Ordered& j) {
  switch (j.type()) {
    case Ordered::value_t::boolean: return Json(j.get<bool>());
    case Ordered::value_t::number_integer: return Json(j.get<int64_t>());
    case Ordered::value_t::number_unsigned: {
      const auto u = j.get<uint64_t>();
      return u > static_cast<uint64_t>(INT64_MAX) ? Json(static_cast<double>(u))
                                                  : Json(static_cast<int64_t>(u));
    }
    case Ordered::value_t::number_float: return Json(j.get<double>());
    case Ordered::value_t::string: return Json(j.get<std::string>());
    case Ordered::value_t::array: {
      Json out = Json::Array();
      for (const auto& item : j) out.Push(FromNlohmann(item));
      return out;
    }
    case Ordered::value_t::object: {
      Json out = Json::Object();
      for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = FromNlohmann(it.value());
      return out;
    }
    default: return Json();
  }
}

Ordered ToNlohmann(const Json& j) {
  switch (j.type()) {
    case Json::Type::Null: return nullptr;
    case Json::Type::Bool: return j.AsBool();
    case Json::Type::Int: return j.AsInt();
    case Json::Type::Double: return j.AsDouble();
    case Json::Type::String: return j.AsString();
    case Json::Type::Array: {
      Ordered out = Ordered::array();
      for (const auto& item : j.Items()) out.push_back(ToNlohmann(item));
      return out;
    }
    case Json::Type::Object: {
      Ordered out = Ordered::object();
      for (const auto& [key, value] : j.Members()) out[key] = ToNlohmann(value);
      return out;
    }
  }
  return nullptr;
}

}  // namespace

Json Json::Object() {
  Json j;
  j.value_ = std::vector<Member>{};
  return j;
}

Json Json::Array() {
  Json j;
  j.value_ = std::vector<Json>{};
  return j;
}

namespace {

// How deep arrays and objects may nest in a text that is parsed. The values are read and
// written by recursion, so a reply nested deeper (a few hundred kilobytes of "[" do it) would
// exhaust the stack; no reply the system reads nests more than a few levels.
constexpr int kMaxDepth = 512;

void CheckDepth(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth)
        throw EJsonError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

}  // namespace

Json Json::Parse(std::string_view text) {
  CheckDepth(text);
  try {
    return FromNlohmann(Ordered::parse(text.begin(), text.end()));
  } catch (const nlohmann::json::exception& e) {
    throw EJsonError(e.what());
  }
}

std::string Json::Dump(int indent) const {
  // Text that is not valid UTF-8 is written with the replacement character, never refused.
  return ToNlohmann(*this).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json::AsString() const {
  switch (type()) {
    case Type::String: return std::get<std::string>(value_);
    case Type::Int: return std::to_string(std::get<int64_t>(value_));
    case Type::Double: return ToNlohmann(*this).dump();
    default: return "";
  }
}

int64_t Json::AsInt(int64_t fallback) const {
  switch (type()) {
    case Type::Int: return std::get<int64_t>(value_);
    case Type::Double: {
      const double d = std::get<double>(value_);
      return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(d) : fallback;
    }
    case Type::String: {
      const auto& s = std::get<std::string>(value_);
      try {
        size_t used = 0;
        const long long v = std::stoll(s, &used);
        return used == s.size() ? v : fallback;
      } catch (const std::exception&) {
        return fallback;
      }
    }
    default: return fallback;
  }
}

double Json::AsDouble(double fallback) const {
  switch (type()) {
    case Type::Int: return static_cast<double>(std::get<int64_t>(value_));
    case Type::Double: return std::get<double>(value_);
    case Type::String: {
      const auto& s = std::get<std::string>(value_);
      try {
        size_t used = 0;
        const double v = std::stod(s, &used);
        return used == s.size() ? v : fallback;
      } catch (const std::exception&) {
        return fallback;
      }
    }
    default: return fallback;
  }
}

bool Json::AsBool(bool fallback) const {
  return type() == Type::Bool ? std::get<bool>(value_) : fallback;
}

bool Json::Has(std::string_view key) const {
  if (!IsObject()) return false;
  for (const auto& m : std::get<std::vector<Member>>(value_))
    if (m.first == key) return true;
  return false;
}

const Json& Json::operator[](std::string_view key) const {
  if (!IsObject()) return NullJson();
  for (const auto& m : std::get<std::vector<Member>>(value_))
    if (m.first == key) return m.second;
  return NullJson();
}

Json& Json::operator[](std::string_view key) {
  if (!IsObject()) value_ = std::vector<Member>{};
  auto& members = std::get<std::vector<Member>>(value_);
  for (auto& m : members)
    if (m.first == key) return m.second;
  members.emplace_back(std::string(key), Json());
  return members.back().second;
}

void Json::Erase(std::string_view key) {
  if (!IsObject()) return;
  auto& members = std::get<std::vector<Member>>(value_);
  std::erase_if(members, [&](const Member& m) { return m.first == key; });
}

const std::vector<Json::Member>& Json::Members() const {
  static const std::vector<Member> none;
  return IsObject() ? std::get<std::vector<Member>>(value_) : none;
}

void Json::Push(Json item) {
  if (!IsArray()) value_ = std::vector<Json>{};
  std::get<std::vector<Json>>(value_).push_back(std::move(item));
}

size_t Json::Size() const {
  if (IsArray()) return std::get<std::vector<Json>>(value_).size();
  if (IsObject()) return std::get<std::vector<Member>>(value_).size();
  return 0;
}

const Json& Json::At(size_t i) const {
  return IsArray() && i < Size() ? std::get<std::vector<Json>>(value_)[i] : NullJson();
}

const std::vector<Json>& Json::Items() const {
  static const std::vector<Json> none;
  return IsArray() ? std::get<std::vector<Json>>(value_) : none;
}

}  // namespace kb
