#include "link/DecoderAsRead.h"
#include "link/DecoderLink.h"
#include "link/KebProtocol.h"
#include "link/LinkOperation.h"
#include "link/MemoryImage.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

TLinkResult ReadFromDecoder(TKebLink &link, const TDecoderConfiguration &config, TLinkProgress &progress,
                            bool users, TMemoryRead &memory) {
  if (const TLinkResult identified = link.IdentifyDecoder(); identified != lrOK)
    return identified;
  // Identification tells how many user blocks this decoder has.
  if (users && UserBlocksFor(config) < MaxUserBlocks)
    progress.Expect(FirstRead.Users, UserBlocksFor(config) * UserBlockSize);
  // The settings block comes even for users only: it holds the management code and the
  // Series 2 compatibility flag.
  return link.ReadDecoderMemory(users, memory);
}

} // namespace

TLinkResult GetFromDecoder(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                           bool settings, bool users, bool backup) {
  // Until the decoder is identified, its user blocks are as many as any decoder sends.
  TLinkProgress progress(host);
  progress.ExpectRead(FirstRead, SettingsBlockSize, users ? MaxUserBlocks * UserBlockSize : 0);
  host.SetProgress(0);
  host.ProcessMessages();
  host.SetBusy(true);

  const TDecoderConfiguration before = config;
  const auto memory = std::make_unique<TMemoryRead>();
  TLinkResult result = OpenLinkPort(port);
  if (result == lrOK) {
    TKebLink link(port, clock, host, config, progress);
    result = RunGuarded([&] { return ReadFromDecoder(link, config, progress, users, *memory); });
  }
  host.SetBusy(false);

  if (result == lrOK) {
    ApplyDecoderRead(config, *memory, settings, users);
    host.ModelChanged();
    if (backup) {
      const ILinkHost::TBackupOutcome outcome =
          host.KeepBackup(DecoderAsRead(config, *memory, users), users, TBackupKind::Get);
      if (!outcome.Written)
        host.ShowLinkResult(lrBackupFailed, GetBackupFailureMessage(outcome.Place));
    }
  } else {
    // Identification may have changed type and series before the failure: show them.
    if (!(config == before))
      host.ModelChanged();
    ShowLinkFailure(host, result, port);
  }

  host.RestoreStatusText();
  host.SetProgress(0);
  CloseLinkPort(port);
  return result;
}
