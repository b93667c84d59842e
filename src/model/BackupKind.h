#pragma once

// Why a backup of a decoder was taken: after a Get, or before a Send writes. Get and Send name
// it, and the backup's file name says it ("get", "before-send", files/Backups.h).
enum class TBackupKind { Get, BeforeSend };
