// Starting the platform's browser, which opens its own start page.
#pragma once

void LaunchBrowser();
