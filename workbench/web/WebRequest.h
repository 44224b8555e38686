#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "workbench/refhost/RunSession.h"

// What the page sends, read with the limits the command line keeps. Every reader raises
// std::invalid_argument naming what is wrong: the request is the page's fault (400).
namespace zuno::workbench::WebRequest {

// The body as a JSON object.
nlohmann::json Body(const std::string& body);
// A string field.
std::string Text(const nlohmann::json& body, const char* key);
// An integer field from low to high.
int32_t Integer(const nlohmann::json& body, const char* key, int64_t low, int64_t high);
// The samples as the page's list gives them: 1 to 200, each with a name of 1 to 200 characters,
// a finite concentration and a result type from 1 to 3.
std::vector<SampleEntry> Samples(const nlohmann::json& body);
// The answer to a question: its id and yes or no.
struct Answer {
    int64_t id = 0;
    bool yes = false;
};
Answer QuestionAnswer(const nlohmann::json& body);
// The number of an event already published (0 to last) as the page names it in `after`.
int64_t EventNumber(const std::string& text, int64_t last);

// A name the page may give for a run folder or a file in one: one plain name, no path, no
// hidden file, no link out of the folder it is looked up in.
bool PlainName(const std::string& name);

}  // namespace zuno::workbench::WebRequest
