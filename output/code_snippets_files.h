#pragma once
// The five small generated files besides config.c; each function appends the whole text of
// its file.
#include "output/code_snippets.h"

#include <string>

// Link addresses, packet counter and oscillator constants of the slave.
void snippets_configslave_c(std::string& file, const SnippetSettings& s);
// Link addresses, packet counter, demo packet and oscillator constant of the master.
void snippets_configmaster_c(std::string& file, const SnippetSettings& s);
// Frequency sweep of the VCO calibration firmware.
void snippets_configvcocal_c(std::string& file);
// Kit and feature switches, wake-up timer set-up, radio mode and declarations of the master.
void snippets_configmaster_h(std::string& file, const SnippetSettings& s);
// The same for the slave, with the crystal frequency.
void snippets_configslave_h(std::string& file, const SnippetSettings& s);
