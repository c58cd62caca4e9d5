#pragma once
// The messages that the New, Save, Canvas Setup and export dialogs share, by number.

// The text of a message number 64565..64574; '' for any other number. The dialogs name the messages they
// give after these numbers, so that each text is written once.
constexpr const char* LibMessage(int id)
{
    switch (id) {
        case 64565:
            return "Please enter Project name";
        case 64566:
            return "Please select a Folder";
        case 64567:
            return "Please enter File name";
        case 64568:
            return "Cannot enter reslution less than 25.";
        case 64569:
            return "Please enter Canvas width less thas 25 inches";
        case 64570:
            return "The destination folder not exists,Please change the path?";
        case 64571:
            return "The destination file is already exists.Do you want to overwrite?";
        case 64572:
            return "Please Select Background file!.";
        case 64573:
            return "Cannot find this Background file!.";
        case 64574:
            return "The file name is invalid! Please enter valid file name.";
        default:
            return "";
    }
}
