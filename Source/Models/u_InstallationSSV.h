#pragma once

/// Registers the read and save visitors of the installation identity.
void RegisterInstallationVisitors();
