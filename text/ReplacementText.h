#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TCodePoints;

// A replacement as the matching modes insert it: bytes as typed, line ends, and (with
// regular expressions) the text of a group of the match.
//
// A line end in the replacement (CR LF, a lone CR or a lone LF) is written as the line end
// the caller chooses for that match. In the regular-expression syntax:
//   $1 .. $99 (all the digits that follow), ${1}, ${name}   a group's text ("" if it took no part)
//   $0, $&, ${0}                                              the whole match
//   $$                                                        a dollar sign
//   \1 .. \9 (one digit), \0                                  a group, as sed and Perl write it
//   \\  \$  \n  \t                                            a backslash, a dollar, a line end, a
//   tab
// Any other $ or \ stands for itself, with what follows it.
class TReplacementText {
public:
    struct TPart {
        enum class TKind { Bytes, LineEnd, Group } Kind;
        std::string Bytes;
        std::size_t Group = 0;
    };

    // A replacement taken as typed but for its line ends.
    static TReplacementText Literal(std::string_view text);

    // What a replacement in regular-expression syntax refers to.
    struct TGroups {
        std::size_t Count = 0; // groups of the expression, the whole match not counted
        // The number of a named group; -1 where the expression has none of that name.
        std::function<int(std::u32string_view)> Named;
    };
    // The error of a replacement that names a group the expression lacks.
    struct TSyntaxError {
        std::size_t Position; // in characters, from 0
        std::string Reason;
    };
    // A replacement in regular-expression syntax, read character by character with the code
    // page's rules (so that the second byte of a double-byte character is never taken for
    // "$" or "\"). Throws TSyntaxError.
    static TReplacementText Regex(std::string_view text, const TCodePoints& points,
                                  const TGroups& groups);

    bool HoldsLineEnd() const { return FHoldsLineEnd; }
    bool HoldsGroup() const { return FHoldsGroup; }
    const std::vector<TPart>& Parts() const { return FParts; }

    // Spans of the groups of one match in text (index 0: the whole match); a group that took
    // no part has an empty span at npos.
    using TSpans = std::span<const std::pair<std::size_t, std::size_t>>;
    // Appends the replacement for one match, through append (which joins pieces so that no
    // two line ends run together into one).
    template <class Append>
    void AppendTo(Append&& append, std::string_view lineEnd, std::string_view text,
                  TSpans groups) const {
        for (const TPart& part : FParts) {
            switch (part.Kind) {
            case TPart::TKind::Bytes:
                append(std::string_view(part.Bytes));
                break;
            case TPart::TKind::LineEnd:
                append(lineEnd);
                break;
            case TPart::TKind::Group:
                if (part.Group < groups.size() && groups[part.Group].first <= text.size()) {
                    append(text.substr(groups[part.Group].first,
                                       groups[part.Group].second - groups[part.Group].first));
                }
                break;
            }
        }
    }

private:
    void AddBytes(std::string_view bytes);
    void AddLineEnd();
    void AddGroup(std::size_t group);

    std::vector<TPart> FParts;
    bool FHoldsLineEnd = false;
    bool FHoldsGroup = false;
};
