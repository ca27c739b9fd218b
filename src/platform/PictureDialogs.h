#pragma once

// The open-picture and save-picture dialogs. Filters are written as the window system's
// picture dialogs take them: "Описание (*.a;*.b)|*.a;*.b|..." pairs.

#include <optional>
#include <string>

namespace zeadc {

class PictureDialogs {
  public:
    virtual ~PictureDialogs() = default;
    // The full path of the file the operator picked; empty when cancelled.
    virtual std::optional<std::string> openPicture(const std::string& filter) = 0;
    // The name the operator confirmed, starting from defaultName; empty when cancelled.
    // The dialog itself does not ask about an existing file: the caller does. The title
    // says what is saved ("Сохранить график" for a picture).
    virtual std::optional<std::string> savePicture(const std::string& defaultName,
                                                   const std::string& filter,
                                                   const std::string& title) = 0;
    // Asks, under the save dialog's title, whether an existing file may be replaced.
    virtual bool confirmReplace(const std::string& path, const std::string& title) = 0;
};

}  // namespace zeadc
