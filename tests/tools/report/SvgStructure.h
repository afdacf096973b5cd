#pragma once
// Reading the structure of a chart's SVG in tests: the elements of a class, with everything they
// hold, and their attributes. The charts write one element per line and attributes in double
// quotes, which is all this needs.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace svg_structure {

// Every <g ...class="NAME"...> group, from its start tag to its matching </g>.
inline std::vector<std::string> groups(const std::string& svg, const std::string& name) {
  std::vector<std::string> out;
  const std::string start = "<g class=\"" + name + "\"";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    int depth = 0;
    std::size_t i = at;
    while (i < svg.size()) {
      if (svg.compare(i, 3, "</g") == 0) {
        if (--depth == 0) break;
        i += 3;
      } else if (svg.compare(i, 3, "<g ") == 0 || svg.compare(i, 3, "<g>") == 0) {
        ++depth;
        i += 2;
      } else {
        ++i;
      }
    }
    out.push_back(svg.substr(at, i + 4 - at));
  }
  return out;
}

// The value of the first attribute `name` in the text; empty when there is none.
inline std::string attribute(const std::string& text, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + key.size();
  return text.substr(begin, text.find('"', begin) - begin);
}

// How often `needle` occurs in the text.
inline std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The elements (from their start to the end of the line) that contain `marker`.
inline std::vector<std::string> elements(const std::string& text, const std::string& marker) {
  std::vector<std::string> out;
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + 1)) {
    const std::size_t begin = text.rfind('<', at);
    out.push_back(text.substr(begin, text.find('\n', at) - begin));
  }
  return out;
}

// The colours (fill of bands, stroke of error bars) of a panel's intervals.
inline std::set<std::string> interval_colours(const std::string& panel) {
  std::set<std::string> colours;
  for (const std::string& band : elements(panel, "class=\"band\"")) {
    colours.insert(attribute(band, "fill"));
  }
  for (const std::string& bar : elements(panel, "class=\"error-bar\"")) {
    colours.insert(attribute(bar, "stroke"));
  }
  return colours;
}

}  // namespace svg_structure
