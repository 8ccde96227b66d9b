// Gives the tests an empty profile of their own (the process runs on a temporary
// XDG_CONFIG_HOME, see temporary_profile.cpp).
#pragma once

void clearProfile();
