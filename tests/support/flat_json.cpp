#include "support/flat_json.h"

#include <cctype>

namespace quorvel_test {

namespace {

class Reader {
  public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool AtEnd() {
        Space();
        return at_ == text_.size();
    }
    bool Take(char c) {
        Space();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool String(std::string* out) {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    *out += e;
                    break;
                case 'n':
                    *out += '\n';
                    break;
                case 't':
                    *out += '\t';
                    break;
                case 'r':
                    *out += '\r';
                    break;
                case 'b':
                    *out += '\b';
                    break;
                case 'f':
                    *out += '\f';
                    break;
                case 'u': {
                    if (at_ + 4 > text_.size()) return false;
                    for (std::size_t i = at_; i < at_ + 4; ++i) {
                        if (!std::isxdigit(static_cast<unsigned char>(text_[i]))) return false;
                    }
                    const unsigned long code = std::stoul(text_.substr(at_, 4), nullptr, 16);
                    at_ += 4;
                    *out += code < 0x80 ? static_cast<char>(code) : '?';
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool Integer(std::int64_t* out) {
        Space();
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        const std::size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        if (at_ == digits || at_ - digits > 18) return false;
        *out = std::stoll(text_.substr(start, at_ - start));
        return true;
    }
    bool Value(FlatValue* out) {
        Space();
        if (at_ < text_.size() && text_[at_] == '"') {
            std::string text;
            if (!String(&text)) return false;
            *out = text;
            return true;
        }
        std::int64_t number = 0;
        if (!Integer(&number)) return false;
        *out = number;
        return true;
    }

  private:
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<FlatObject> ParseFlatJsonObject(const std::string& line) {
    Reader reader(line);
    FlatObject object;
    if (!reader.Take('{')) return std::nullopt;
    if (!reader.Take('}')) {
        do {
            std::string key;
            FlatValue value;
            if (!reader.String(&key) || !reader.Take(':') || !reader.Value(&value)) {
                return std::nullopt;
            }
            if (!object.emplace(key, value).second) return std::nullopt;
        } while (reader.Take(','));
        if (!reader.Take('}')) return std::nullopt;
    }
    if (!reader.AtEnd()) return std::nullopt;
    return object;
}

std::string TextOf(const FlatObject& object, const std::string& key) {
    auto it = object.find(key);
    if (it == object.end() || !std::holds_alternative<std::string>(it->second)) return "";
    return std::get<std::string>(it->second);
}

std::int64_t IntOf(const FlatObject& object, const std::string& key) {
    auto it = object.find(key);
    if (it == object.end() || !std::holds_alternative<std::int64_t>(it->second)) return -1;
    return std::get<std::int64_t>(it->second);
}

}  // namespace quorvel_test
