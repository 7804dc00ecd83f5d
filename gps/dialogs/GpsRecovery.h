// Recordings that the program did not live to save (GpsRecordingJournal.h),
// offered back when their map is opened again, and the journals of a map
// dropped once its recordings are saved or given up.
#pragma once

class CMapModel;
class CMapWindowLink;

// For every journal of a layer of the map (or of a layer of the map's workspace
// that the saved workspace does not list yet) that holds fixes the layer lacks:
// asks the user whether to add them to the layer again. A fix is missing when
// the journal numbers it after the last "Fix" the layer holds: a save in the
// middle of a recording kept the fixes up to that one, and the track so far.
// Yes draws them as the recording drew them (nodes, and their track, extended
// when the layer holds it); a track the recording left waiting for its id that
// the layer lacks is made again through its connection's fixes, even when
// those are all saved. No removes the journal. Journals whose fixes and
// tracks are all in their layer already are removed without a word. The
// number of journals offered.
int OfferGpsRecordings(CMapWindowLink& map);

// Removes the journals of the map's layers but those a recording writes now
// and those of layers with fixes or tracks still waiting for ids
// (GpsFixesWaitingForIds.h): called when the map was saved. A journal that
// stays notes the tracks it says waited that the save wrote, so that none the
// user deletes afterwards is made again by a recovery.
void DropGpsRecordingJournals(const CMapModel& map);
