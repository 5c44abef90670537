#include "reports/similarity_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "reports/page_similarity.h"
#include "reports/page_similarity_style.h"
#include "reports/page_style.h"
#include "reports/text.h"

namespace reports {
namespace {

using json = nlohmann::json;

json documentJson(const similarity::Document &d, bool withSource) {
    json object = {{"name", d.name}, {"tokens", similarity::writeTokens(d.tokens)}};
    if (withSource) {
        std::string source = d.source.substr(0, kSimilaritySourceBytes);
        object["source"] = source;
    }
    return object;
}

similarity::Document documentFrom(const json &object) {
    return {object.at("name").get<std::string>(), similarity::readTokens(object.at("tokens").get<std::string>()),
            object.value("source", "")};
}

std::string percent(double share) { return std::to_string(static_cast<int>(std::lround(share * 100))) + " %"; }

// Returns value as JSON that may stand inside a script element: no <, >
// or & (which only strings can hold, escaped there as \u003c and so on).
std::string scriptJson(const json &value) {
    std::string text = value.dump(-1, ' ', true, json::error_handler_t::replace), safe;
    for (char c : text) {
        if (c == '<') {
            safe += "\\u003c";
        } else if (c == '>') {
            safe += "\\u003e";
        } else if (c == '&') {
            safe += "\\u0026";
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace

json similarityJson(const similarity::Comparison &c) {
    json object = {{"k", c.params.k}, {"window", c.params.w}, {"threshold", c.params.threshold}};
    object["base"] = json::array();
    for (const similarity::Document &d : c.base) object["base"].push_back(documentJson(d, false));
    object["documents"] = json::array();
    for (const similarity::Document &d : c.documents) object["documents"].push_back(documentJson(d, true));
    object["unread"] = json::array();
    for (const auto &[name, why] : c.unread) object["unread"].push_back({{"name", name}, {"reason", why}});
    object["pairs"] = json::array();
    for (const similarity::Pair &p : c.pairs) {
        json fragments = json::array();
        for (const similarity::Fragment &f : p.fragments) {
            fragments.push_back({{"lines_a", {f.fromA, f.toA}}, {"lines_b", {f.fromB, f.toB}}, {"tokens", f.tokens}});
        }
        object["pairs"].push_back({{"a", p.a},
                                   {"b", p.b},
                                   {"score", p.score},
                                   {"cover_a", p.coverA},
                                   {"cover_b", p.coverB},
                                   {"fragments", fragments}});
    }
    object["clusters"] = c.clusters;
    return object;
}

similarity::Comparison similarityFrom(const json &object) {
    similarity::Comparison c;
    c.params.k = object.at("k").get<int>();
    c.params.w = object.at("window").get<int>();
    c.params.threshold = object.at("threshold").get<double>();
    for (const json &d : object.at("base")) c.base.push_back(documentFrom(d));
    for (const json &d : object.at("documents")) c.documents.push_back(documentFrom(d));
    for (const json &u : object.at("unread")) {
        c.unread.emplace_back(u.at("name").get<std::string>(), u.at("reason").get<std::string>());
    }
    for (const json &p : object.at("pairs")) {
        similarity::Pair pair{p.at("a").get<std::string>(),  p.at("b").get<std::string>(),  p.at("score").get<double>(),
                              p.at("cover_a").get<double>(), p.at("cover_b").get<double>(), {}};
        for (const json &f : p.at("fragments")) {
            pair.fragments.push_back({f.at("lines_a").at(0).get<uint32_t>(), f.at("lines_a").at(1).get<uint32_t>(),
                                      f.at("lines_b").at(0).get<uint32_t>(), f.at("lines_b").at(1).get<uint32_t>(),
                                      f.at("tokens").get<uint32_t>()});
        }
        c.pairs.push_back(pair);
    }
    c.clusters = object.at("clusters").get<std::vector<std::vector<std::string>>>();
    return c;
}

similarity::Comparison mergeSimilarity(const std::vector<similarity::Comparison> &parts) {
    std::vector<similarity::Document> documents, base;
    std::set<std::string> baseSeen;
    std::vector<std::pair<std::string, std::string>> unread;
    for (const similarity::Comparison &part : parts) {
        documents.insert(documents.end(), part.documents.begin(), part.documents.end());
        unread.insert(unread.end(), part.unread.begin(), part.unread.end());
        // Every share holds the same base: each file once.
        for (const similarity::Document &d : part.base) {
            if (baseSeen.insert(d.name + '\n' + similarity::writeTokens(d.tokens)).second) base.push_back(d);
        }
    }
    similarity::Comparison merged;
    try {
        merged = similarity::compareDocuments(documents, base, parts.at(0).params);
    } catch (const std::invalid_argument &e) {
        throw std::runtime_error(e.what() + std::string(" de similitud"));
    }
    std::sort(unread.begin(), unread.end());
    merged.unread = unread;
    return merged;
}

std::string similarityLine(const similarity::Comparison &c) {
    std::string line = "Similitud: " + std::to_string(c.pairs.size()) + (c.pairs.size() == 1 ? " par" : " pares") +
                       " con " + percent(c.params.threshold) + " o más";
    if (!c.pairs.empty()) {
        const similarity::Pair &top = c.pairs.front();
        line += " (el más alto, " + printable(top.a) + " y " + printable(top.b) + ": " + percent(top.score) + ")";
    }
    if (!c.clusters.empty()) {
        line += ", " + std::to_string(c.clusters.size()) +
                (c.clusters.size() == 1 ? " grupo de tres o más" : " grupos de tres o más");
    }
    if (!c.unread.empty()) line += "; " + std::to_string(c.unread.size()) + " sin leer";
    return line + "; no decide ninguna nota: una persona mira\n";
}

std::string similaritySection(const similarity::Comparison &c) {
    std::string html =
        "<section id=\"similitud\" aria-labelledby=\"similitud-titulo\">\n<h2 id=\"similitud-titulo\">Similitud entre "
        "entregas</h2>\n<p>" +
        std::to_string(c.pairs.size()) + (c.pairs.size() == 1 ? " par" : " pares") + " con " +
        percent(c.params.threshold) + " o más de " + std::to_string(c.documents.size()) +
        " entregas comparadas, sin el código que el curso dio (" + std::to_string(c.base.size()) +
        (c.base.size() == 1 ? " archivo" : " archivos") +
        ") y con poco peso para lo que comparte la mayoría. Ningún veredicto ni nota depende de esto: una persona "
        "mira.</p>\n";
    if (!c.clusters.empty()) {
        html += "<p>Grupos de tres o más (una copia de una copia):</p>\n<ul class=\"grupos\">\n";
        for (const std::vector<std::string> &cluster : c.clusters) {
            std::string names;
            for (const std::string &name : cluster) names += (names.empty() ? "" : ", ") + htmlText(name);
            html += "<li>" + names + "</li>\n";
        }
        html += "</ul>\n";
    }
    if (!c.unread.empty()) {
        html += "<p>Sin leer:</p>\n<ul>\n";
        for (const auto &[name, why] : c.unread) html += "<li>" + htmlText(name) + ": " + htmlText(why) + "</li>\n";
        html += "</ul>\n";
    }
    // The sources of the files that a pair shows, each once, for the script.
    std::map<std::string, size_t> shown;
    json files = json::array(), pairs = json::array();
    auto fileIndex = [&](const std::string &name) {
        auto [it, added] = shown.emplace(name, files.size());
        if (added) {
            std::string source;
            for (const similarity::Document &d : c.documents) {
                if (d.name == name) source = d.source.substr(0, kSimilaritySourceBytes);
            }
            files.push_back({{"name", name}, {"source", source}});
        }
        return it->second;
    };
    html +=
        "<table id=\"pares\">\n<thead><tr><th>entrega A</th><th>entrega B</th><th>similitud</th>"
        "<th>cubre de A</th><th>cubre de B</th><th>fragmentos</th><th>ver</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < c.pairs.size(); ++i) {
        const similarity::Pair &p = c.pairs[i];
        json fragments = json::array();
        for (const similarity::Fragment &f : p.fragments) fragments.push_back({f.fromA, f.toA, f.fromB, f.toB});
        pairs.push_back({{"a", fileIndex(p.a)}, {"b", fileIndex(p.b)}, {"fragments", fragments}});
        std::string n = std::to_string(i);
        html += "<tr><td>" + htmlText(p.a) + "</td><td>" + htmlText(p.b) + "</td><td>" + percent(p.score) +
                "</td><td>" + percent(p.coverA) + "</td><td>" + percent(p.coverB) + "</td><td>" +
                std::to_string(p.fragments.size()) + "</td><td><button type=\"button\" data-par=\"" + n +
                "\">lado a lado</button></td></tr>\n";
    }
    html +=
        "</tbody>\n</table>\n<div id=\"lado-a-lado\" hidden></div>\n"
        "<script type=\"application/json\" id=\"similitud-datos\">" +
        scriptJson({{"files", files}, {"pairs", pairs}}) + "</script>\n<script>\n";
    html += kPageSimilarity;  // reports/page_similarity.js, built in
    return html + "</script>\n</section>\n";
}

std::string similarityPage(const similarity::Comparison &c) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<title>Similitud entre entregas de asignarPrev</title>\n<style>\n";
    html += kPageStyle;            // reports/page.css, built in
    html += kPageSimilarityStyle;  // reports/page_similarity.css, built in
    return html + "</style>\n</head>\n<body>\n" + similaritySection(c) + "</body>\n</html>\n";
}

}  // namespace reports
