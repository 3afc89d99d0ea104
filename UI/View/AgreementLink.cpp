/*
 * Builds the agreement address and a rich-text link to it from the same host and path constants,
 * so the shown link and the opened page agree.
 */
#include "UI/View/AgreementLink.h"

std::string AgreementUrl() { return std::string("https://") + kProductHost + kAgreementPath; }

std::string AgreementLinkHtml(const std::string& caption) {
  return std::string("<html></style><font color=\"#00b4ff\"><a href=\"https://") + kProductHost +
         kAgreementPath + "\">" + caption + "</a></font></html>";
}
