/*
 * Joins the session's facts into one line; caller and wall problem are converted from code page
 * 437 to UTF-8, and an empty wall problem adds nothing.
 */
#include "host/door_host/session_end_report.h"

#include "host/charset/cp437.h"

namespace host {

std::string SessionEndReport(const SessionEndFacts& facts) {
  return "scrivlet: end of session: " + Cp437ToUtf8(facts.caller) + ", node " +
         std::to_string(facts.node) + ", " + std::to_string(facts.minutesUsed) + " min, " +
         facts.reason + ", " + (facts.postSaved ? "post saved" : "no post saved") +
         (facts.wallProblem.empty() ? "" : ", wall: " + Cp437ToUtf8(facts.wallProblem));
}

}  // namespace host
