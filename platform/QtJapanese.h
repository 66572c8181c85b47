#pragma once

// Qt's own dialogs, buttons and messages (file dialogs, standard buttons,
// "file not found") in Japanese, like every text of the program. Installed
// on the application as it starts; false when Qt's Japanese catalogue is
// missing (the texts then stay English).
bool installQtJapanese();
