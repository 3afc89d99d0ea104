// The user agreement page on the product's web site, and the link text both windows show.
#pragma once

#include <string>

// Host of the product's web site.
constexpr const char* kProductHost = "www.zazazivezuva.com";
constexpr const char* kAgreementPath = "/p/agreement1";

// "https://" + host + path.
std::string AgreementUrl();

// Rich text of the agreement link: the address in link colour with `caption` as its text.
std::string AgreementLinkHtml(const std::string& caption);
